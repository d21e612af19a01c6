# Corrects the plug-in description dsp.ttl that JUCE 7.0.5's turtle generator writes; running this
# twice changes nothing.
#   cmake -DTTL=<bundle>/dsp.ttl -P Lv2Turtle.cmake
#
# The plug-in is declared an equaliser (lv2:EQPlugin beside lv2:Plugin), so hosts file it with
# their equalisers; JUCE has no setting for an LV2 plug-in class.
#
# The scale points of the parameters become plain values. The generator writes each scale point's
# rdf:value as the normalised position (0, 0.333333, 0.666667, 1 for the four oversampling
# choices) while it declares the parameter's lv2:minimum and lv2:maximum as plain values (0 and
# 3). A host that sends a chosen scale point would then send 0.333333 for "2x", which the plug-in
# reads as the plain value and so as "off". Point i of n becomes
# minimum + i * (maximum - minimum) / (n - 1), the plain value of the step the generator meant;
# switches (0 to 1) come out unchanged.
#
# The author's homepage and e-mail are left out where they are empty: the generator writes them as
# empty links (<>), which a host resolves to the address of dsp.ttl itself.

if (NOT TTL OR NOT EXISTS "${TTL}")
    message (FATAL_ERROR "Lv2Turtle: no turtle file at '${TTL}'")
endif()

file (READ "${TTL}" original)

# Turtle's ';', '[' and ']' would be read as CMake list syntax: park them while working in lines.
set (text "${original}")
string (REPLACE ";" "@SEMICOLON@" text "${text}")
string (REPLACE "[" "@OPEN@" text "${text}")
string (REPLACE "]" "@CLOSE@" text "${text}")
string (REPLACE "\n" ";" lines "${text}")

set (output "")
set (block "")

# Handles one blank-line-separated block (one parameter, port group or plug-in description).
function (rewrite_block block_lines result_var)
    set (minimum "")
    set (maximum "")
    set (count 0)

    foreach (line IN LISTS block_lines)
        if (line MATCHES "lv2:minimum[ \t]+(-?[0-9]+)[ \t]")
            set (minimum "${CMAKE_MATCH_1}")
        elseif (line MATCHES "lv2:maximum[ \t]+(-?[0-9]+)([ \t]|$)")
            set (maximum "${CMAKE_MATCH_1}")
        elseif (line MATCHES "rdf:value[ \t]")
            math (EXPR count "${count} + 1")
        endif()
    endforeach()

    set (rewritten "${block_lines}")

    if (count GREATER 1 AND NOT minimum STREQUAL "" AND NOT maximum STREQUAL "")
        math (EXPR span "${maximum} - ${minimum}")
        math (EXPR steps "${count} - 1")
        math (EXPR remainder "${span} % ${steps}")

        if (remainder EQUAL 0)
            math (EXPR stride "${span} / ${steps}")
            set (rewritten "")
            set (index 0)

            foreach (line IN LISTS block_lines)
                if (line MATCHES "^([ \t]*rdf:value[ \t]+)[^ \t]+(.*)$")
                    math (EXPR value "${minimum} + ${index} * ${stride}")
                    set (line "${CMAKE_MATCH_1}${value}${CMAKE_MATCH_2}")
                    math (EXPR index "${index} + 1")
                endif()
                list (APPEND rewritten "${line}")
            endforeach()
        endif()
    endif()

    set (${result_var} "${rewritten}" PARENT_SCOPE)
endfunction()

foreach (line IN LISTS lines)
    list (APPEND block "${line}")

    if (line STREQUAL "")
        rewrite_block ("${block}" done)
        list (APPEND output "${done}")
        set (block "")
    endif()
endforeach()

if (NOT block STREQUAL "")
    rewrite_block ("${block}" done)
    list (APPEND output "${done}")
endif()

string (REPLACE ";" "\n" text "${output}")
string (REPLACE "@SEMICOLON@" ";" text "${text}")
string (REPLACE "@OPEN@" "[" text "${text}")
string (REPLACE "@CLOSE@" "]" text "${text}")

# The plug-in's own description is the one subject typed lv2:Plugin.
string (REGEX REPLACE "\n([ \t]+)a lv2:Plugin ;" "\n\\1a lv2:Plugin , lv2:EQPlugin ;" text "${text}")

string (REGEX REPLACE "\n[ \t]*foaf:(homepage|mbox)[ \t]+<>[ \t]*;" "" text "${text}")

if (NOT text STREQUAL original)
    file (WRITE "${TTL}" "${text}")
endif()
