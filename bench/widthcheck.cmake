# The fonts' weights against the text engine: random texts in eight fonts, weighed and laid out.
add_executable(ornivex-widthcheck width_check.cpp)
target_link_libraries(ornivex-widthcheck PRIVATE ornivexlib)
