// Returns success at once; the arguments are not read.
int main(int, char**, char**) { return 0; }
