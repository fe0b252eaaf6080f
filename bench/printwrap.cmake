# The print wrapping benchmark: one overlong word wrapped in a paragraph and in a table cell.
add_executable(ornivex-printwrapbench print_wrap_bench.cpp)
target_link_libraries(ornivex-printwrapbench PRIVATE ornivexlib)
