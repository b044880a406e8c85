#pragma once
// A mark that this program has a file in use, which other programs that
// take the same mark see: a shared lock on a hidden file beside it
// ("." + name + ".inuse"). The file itself is never locked this way: its
// own locks are the database engine's, and a descriptor of ours closed over
// them would drop them. The last program to let go of the mark removes the
// hidden file.
#include "platform/rtl/CodePage.h"

class TFileUseMark {
public:
    TFileUseMark() = default;
    ~TFileUseMark() { Release(); }
    TFileUseMark(const TFileUseMark&) = delete;
    TFileUseMark& operator=(const TFileUseMark&) = delete;

    // Marks FileName in use (a mark held before is let go first) and
    // answers whether another program had it marked then. A folder that
    // takes no new file leaves the file unmarked, and the answer is false.
    bool Take(const AnsiString& FileName);
    void Release();
    bool Taken() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    AnsiString name_;
};
