# The list-window benchmark: every list kind over one and five years, with time and memory.
add_executable(ornivex-listbench list_bench.cpp)
target_link_libraries(ornivex-listbench PRIVATE ornivexlib)
target_compile_definitions(ornivex-listbench PRIVATE ORNIVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
