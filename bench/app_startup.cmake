# The benchmark starts the app; build it (and the service it may start) first.
add_dependencies(bench_app_startup quillmere quillmere-service)
# Where the app lives when QUILLMERE_BINARY_DIR is not set (outside ctest).
target_compile_definitions(bench_app_startup PRIVATE QUILLMERE_BUILD_DIR="${CMAKE_BINARY_DIR}")
