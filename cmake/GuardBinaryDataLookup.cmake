# The generated getNamedResourceOriginalFilename compares the given name with strcmp without
# looking at it first, so a null name crashes. This makes it answer null for a null name, as
# getNamedResource already does. Run after the resource table is generated; running it twice
# changes nothing.
#   cmake -DBINARY_DATA_CPP=<path to BinaryData1.cpp> -P GuardBinaryDataLookup.cmake

file (READ "${BINARY_DATA_CPP}" source)

set (unguarded "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
set (guarded "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)")

string (FIND "${source}" "${guarded}" alreadyGuarded)
if (alreadyGuarded EQUAL -1)
    string (FIND "${source}" "${unguarded}" found)
    if (found EQUAL -1)
        message (FATAL_ERROR "The resource lookup in ${BINARY_DATA_CPP} is not the expected one")
    endif()
    string (REPLACE "${unguarded}" "${guarded}" source "${source}")
    file (WRITE "${BINARY_DATA_CPP}" "${source}")
endif()
