# The login benchmark: refusals of a known, an unknown and a disabled name, beside the bare
# user look-up and one password check.
add_executable(ornivex-loginbench login_bench.cpp)
target_link_libraries(ornivex-loginbench PRIVATE ornivexbenchdata)
