# The gallery's first screen is measured as the demo shows it.
file(GLOB idle_gallery_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/gallery/*.cpp)
target_sources(bench_views_idle PRIVATE ${idle_gallery_sources})
quillmere_include_root(bench_views_idle PRIVATE demo)
