# Keeps JUCE's own warnings out of the build, so that a build shows only the warnings of our code.
# JUCE's module folders become system include folders, and JUCE's module translation units (which
# juce_add_plugin and friends compile into every target that links a module) are compiled with -w.
# Our own sources keep juce_recommended_warning_flags.

# A JUCE module's translation units are the sources at the top of its folder; the LV2 turtle
# generator's program is the one that lives deeper.
file (GLOB ROVUROD3_JUCE_UNITS
    "${JUCE_MODULES_DIR}/*/*.cpp"
    "${JUCE_MODULES_DIR}/*/*.c"
    "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp")

# The include folders of the modules and of the VST3 and LV2 SDKs that JUCE carries.
add_library (Rovurod3JuceSystemHeaders INTERFACE)
foreach (juce_target juce_core juce_vst3_headers juce_lilv_headers)
    get_target_property (folders ${juce_target} INTERFACE_INCLUDE_DIRECTORIES)
    target_include_directories (Rovurod3JuceSystemHeaders SYSTEM INTERFACE ${folders})
endforeach()

# Makes JUCE's headers system headers for the target and everything that links it, and compiles the
# JUCE translation units of the target's folder without warnings.
function (rovurod3_quiet_juce target)
    target_link_libraries (${target} PUBLIC Rovurod3JuceSystemHeaders)
    set_source_files_properties (${ROVUROD3_JUCE_UNITS} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -w)
endfunction()
