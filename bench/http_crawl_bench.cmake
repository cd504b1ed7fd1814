# Not a Google Benchmark: the crawl driver that bench/http_crawl_bench.sh times against wget2.
add_executable(http_crawl_driver ${CMAKE_CURRENT_SOURCE_DIR}/http_crawl_driver.cpp)
target_link_libraries(http_crawl_driver PRIVATE velmora_crawler)
