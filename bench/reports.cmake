# The reports benchmark: the quick ledger of the busiest party over five years, the outstanding
# report and the stock listing, with time and memory.
add_executable(ornivex-reportbench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
target_link_libraries(ornivex-reportbench PRIVATE ornivexbenchdata)
