// zylbench <data directory> [Google Benchmark flags]
//
// The in-process figures, each registered beside its baseline. The data
// directory is the one scripts/bench fills with the crew generator.
#include "app/ApplicationSetup.h"
#include "base/ProcessEnd.h"
#include "bench/CueBenchmarks.h"
#include "bench/DecodeBenchmarks.h"
#include "bench/ListingBenchmarks.h"
#include "bench/MoveBenchmarks.h"
#include "bench/SaveBenchmarks.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char **argv)
{
    // Painting is not measured, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zylbench <data directory> [benchmark flags]\n");
        return 2;
    }
    QApplication application(argc, argv);
    app::setUpApplication();

    const QDir data(QString::fromLocal8Bit(argv[1]));
    bench::registerMoveBenchmarks(data);
    bench::registerDecodeBenchmarks(data);
    bench::registerSaveBenchmarks(data);
    bench::registerListingBenchmarks(data);
    bench::registerCueBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Not returning from main, as the program does (base/ProcessEnd.h).
    base::endProcessNow(0);
}
