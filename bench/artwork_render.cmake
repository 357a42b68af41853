target_link_libraries(bench_${name} PRIVATE quillmere_artwork)
