target_link_libraries(${target_name} PRIVATE quillmere_server)
if(TARGET quillmere-service)
  add_dependencies(${target_name} quillmere-service)
endif()
