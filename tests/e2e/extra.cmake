# The sessions drive the demo, the app and (through the app) the local service; build them first.
add_dependencies(${target_name} quillmere-demo quillmere-service)
if(TARGET quillmere)
  add_dependencies(${target_name} quillmere)
endif()
