add_dependencies(${target_name} quillmere-cli)
add_dependencies(${target_name} quillmere-service)
