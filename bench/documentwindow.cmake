quillmere_add_bench(bench_open bench_open.cpp)
quillmere_add_bench(bench_model bench_model.cpp)
