# The benchmark starts the app; build it (and the service it may start) first.
add_dependencies(bench_app_startup quillmere quillmere-service)
