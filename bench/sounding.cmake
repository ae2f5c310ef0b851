# sounding benchmarks
