# pulsview benchmarks
