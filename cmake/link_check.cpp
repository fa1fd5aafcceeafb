// Linked with every object of one ring and what that ring links, nothing
// more (see "The three rings" in CMakeLists.txt): a call from the ring into
// an outer one leaves an undefined symbol and fails the build.
int main() { return 0; }
