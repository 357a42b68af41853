# The catalogue tests compare against this tree's own data file.
target_compile_definitions(${target_name} PRIVATE QUILLMERE_RESOURCE_DIR="${CMAKE_SOURCE_DIR}/resources")
