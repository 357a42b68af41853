# The model's test pairs the shipped styles and colours with the pictures this build painted.
add_dependencies(${target_name} artwork)
