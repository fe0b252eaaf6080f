# The invoice benchmark: entering, saving, loading and re-saving invoices of 20 and 200 lines
# on a large database (made here when none is given).
add_executable(ornivex-invoicebench invoice_bench.cpp)
target_link_libraries(ornivex-invoicebench PRIVATE ornivexlib)
target_compile_definitions(ornivex-invoicebench PRIVATE ORNIVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
