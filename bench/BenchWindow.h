#pragma once
// What the benchmarks that show the main window share: the program started
// as a run of the benchmark finds it, a per-process folder for its files, the
// data module and the main window made on that folder, and both freed again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/TeskStartUp.h"
#include "app/uMain.h"
#include "app/uProgram.h"
#include "bench/BenchSupport.h"
#include "data/uDatamodule.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Forms.h"

// The offscreen display, the benchmark's own flags, and the program's start.
inline void StartBench(int& argc, char** argv) {
    UseOffscreenDisplay();
    benchmark::Initialize(&argc, argv);
    StartTesk(argc, argv);
    PrepareProgram();
}

// A folder of this process alone for a benchmark's files ("tesk-bench-Name-pid").
inline std::filesystem::path BenchFolder(const std::string& Name) {
    return std::filesystem::temp_directory_path() / ("tesk-bench-" + Name + "-" + std::to_string(getpid()));
}

// The data module and the main window, made as a start makes them, on the
// program folder already chosen.
inline TfrmMain* CreateMainWindow() {
    dmMain = new TdmMain(nullptr);
    TfrmMain* window = CreateForm<TfrmMain>(nullptr);
    frmMain = window;
    return window;
}

struct TBenchWindowOptions {
    bool Show = true;  // shown at Width x Height
    int Width = 1280;
    int Height = 800;
    bool Quiet = false;  // in English, no sounds, the clipboard watched as WatchClipboard says
    bool WatchClipboard = false;
};

// The main window with the program folder Folder.
inline TfrmMain* OpenMainWindowOn(const std::filesystem::path& Folder, const TBenchWindowOptions& Options = {}) {
    SetProgramFolderForTests(Folder.string() + "/");
    TfrmMain* window = CreateMainWindow();
    if (Options.Show) {
        window->SetBounds(0, 0, Options.Width, Options.Height);
        window->Show();
    }
    if (Options.Quiet) {
        window->SetActiveLanguage("English");
        window->mnuWatchClipboard->SetChecked(Options.WatchClipboard);
        window->mnuPlaySounds->SetChecked(false);
    }
    return window;
}

// Frees the window and the data module without closing, so that nothing is saved.
inline void CloseMainWindow(TfrmMain* Window) {
    FreeObject(Window);
    frmMain = nullptr;
    FreeObject(dmMain);
    dmMain = nullptr;
}

// Forgets the program folder and removes the benchmark's files.
inline void RemoveBenchFolder(const std::filesystem::path& Folder) {
    SetProgramFolderForTests("");
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
}
