# The account books' benchmark: start-up's judgement of a group among ten thousand accounts and
# groups, and of a group of a hundred thousand members, each beside one bare walk of them.
add_executable(ornivex-groupsbench groups_bench.cpp)
target_link_libraries(ornivex-groupsbench PRIVATE ornivexlib)
