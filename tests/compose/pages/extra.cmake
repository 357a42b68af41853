# The settings page's footer is checked against the version the project declares.
target_compile_definitions(${target_name} PRIVATE QUILLMERE_PROJECT_VERSION="${PROJECT_VERSION}")
