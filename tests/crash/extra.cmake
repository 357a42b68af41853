# Drives the command-line front end, which starts the local service itself.
add_dependencies(${target_name} quillmere-cli quillmere-service)
