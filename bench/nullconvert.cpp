// A converter that converts nothing: what is left of a launch is the launch itself.
int main()
{
    return 0;
}
