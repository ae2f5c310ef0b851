# platform end-to-end tests
