# The baseline is OpenCV's GaussianBlur.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
target_link_libraries(bench_graphics_blur PRIVATE ${OpenCV_LIBS})
target_include_directories(bench_graphics_blur PRIVATE ${OpenCV_INCLUDE_DIRS})
