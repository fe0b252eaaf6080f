# The Tally master-file import benchmark: a made-up XML master file of many ledgers imported
# through the import window into a fresh database, beside the bare inserts of the same rows.
add_executable(ornivex-tallyimportbench tally_import_bench.cpp)
target_link_libraries(ornivex-tallyimportbench PRIVATE ornivexbenchdata)
