# The gallery blocks of the tag rows are exercised here too.
target_sources(${target_name} PRIVATE ${CMAKE_SOURCE_DIR}/demo/gallery/TagSections.cpp)
