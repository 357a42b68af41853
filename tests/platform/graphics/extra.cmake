# The blur is checked against OpenCV's GaussianBlur.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
target_link_libraries(${target_name} PRIVATE ${OpenCV_LIBS})
target_include_directories(${target_name} PRIVATE ${OpenCV_INCLUDE_DIRS})
