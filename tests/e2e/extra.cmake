# The session drives the demo executable; build it first.
add_dependencies(${target_name} quillmere-demo)
