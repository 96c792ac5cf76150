// zephwmf: the command-line host.
int main() { return 0; }
