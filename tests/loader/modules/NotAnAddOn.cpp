// A loadable module that is no add-on: it exports neither entry function.
extern "C" __attribute__((visibility("default"))) int PlotterVersion()
{
    return 3;
}
