# The invoice benchmark: entering, saving, loading and re-saving invoices of 20 and 200 lines
# on a large database (the data generator makes one when none is given).
add_executable(ornivex-invoicebench invoice_bench.cpp)
target_link_libraries(ornivex-invoicebench PRIVATE ornivexbenchdata)
target_compile_definitions(ornivex-invoicebench PRIVATE ORNIVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
