add_dependencies(${target_name} quillmere-cli)
