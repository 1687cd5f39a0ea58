quillmere_add_bench(bench_open bench_open.cpp)
