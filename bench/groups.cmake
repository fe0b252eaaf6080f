# The account books' benchmark: start-up's judgement of a group among ten thousand accounts and
# groups, beside one bare walk of them.
add_executable(ornivex-groupsbench groups_bench.cpp)
target_link_libraries(ornivex-groupsbench PRIVATE ornivexlib)
