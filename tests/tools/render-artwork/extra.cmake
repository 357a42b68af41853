target_link_libraries(${target_name} PRIVATE quillmere_artwork)
# The shipped-artwork test reads the pictures this build painted.
add_dependencies(${target_name} artwork)
