# The data generator and what the benchmarks share (digests, bare SQL timing): a library part,
# and the ornivex-gendata tool.
add_library(ornivexbenchdata STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BenchData.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchData.h
  ${CMAKE_CURRENT_LIST_DIR}/BenchData_p.h ${CMAKE_CURRENT_LIST_DIR}/BenchData_masters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchData_documents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchRun.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchRun.h)
target_include_directories(ornivexbenchdata PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(ornivexbenchdata PRIVATE -Wall -Wextra -Wno-unused-parameter)
# Where the db/ scripts are when the tool does not run from an installed folder.
target_compile_definitions(ornivexbenchdata PRIVATE ORNIVEX_DB_DIR="${CMAKE_SOURCE_DIR}/db")
target_link_libraries(ornivexbenchdata PUBLIC ornivexlib)

add_executable(ornivex-gendata ${CMAKE_CURRENT_LIST_DIR}/gen_data.cpp)
target_link_libraries(ornivex-gendata PRIVATE ornivexbenchdata)

# The generator's test (tests/bench/tst_gendata.cpp) runs the library part.
if(TARGET tst_gendata)
  target_link_libraries(tst_gendata PRIVATE ornivexbenchdata)
endif()
# The text-fit test, the print test of the books and the test of the columns that name a row fill
# their databases with the same made-up books.
foreach(test tst_textfit tst_printbooks tst_rownames)
  if(TARGET ${test})
    target_link_libraries(${test} PRIVATE ornivexbenchdata)
  endif()
endforeach()
