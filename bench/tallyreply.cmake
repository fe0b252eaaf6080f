# The Tally reply benchmark: company-list replies nested ever deeper, read by the client's
# reader, beside a flat reply of the same length.
add_executable(ornivex-tallyreplybench tally_reply_bench.cpp)
target_link_libraries(ornivex-tallyreplybench PRIVATE ornivexlib)
