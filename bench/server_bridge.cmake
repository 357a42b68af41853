target_link_libraries(bench_server_bridge PRIVATE quillmere_server)
target_sources(bench_server_bridge PRIVATE ${CMAKE_SOURCE_DIR}/tests/server/ServiceFixture.cpp)
target_link_libraries(bench_server_bridge PRIVATE GTest::gtest)
