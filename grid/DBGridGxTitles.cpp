/*
 * Builds and paints a tree of column title cells. Each node keeps its siblings in a circular Next
 * ring and points to its first child and to its host. CreateMultiTitleTree makes one leaf per
 * column under the root. It then repeatedly cuts the leading '|' part off runs of neighbouring
 * captions that share it, and hangs each run under a new parent through Union, which sums the
 * parent's width and takes the parent's height off the children. DrawTitleParentsGx later climbs
 * from one leaf through its hosts, placing each parent from its siblings' widths and painting only
 * the slice over that column.
 */
#include "grid/DBGridGxTitles.h"

#include "grid/DBGridGxCellFrames.h"
#include "grid/GxLibVCL.h"

namespace {

constexpr char kTitleDelimiter = '|';
// What each level of grouping takes from the cells below it.
constexpr int kGroupLevelHeight = 20;

// Collects a ring into a vector before it is used, so callers may delete or relink nodes while
// iterating; a null start gives an empty vector.
std::vector<THeadTreeNode*> Ring(THeadTreeNode* First) {
    std::vector<THeadTreeNode*> nodes;
    if (!First) return nodes;
    THeadTreeNode* n = First;
    do {
        nodes.push_back(n);
        n = n->Next;
    } while (n != First);
    return nodes;
}

}  // namespace

// ---------------------------------------------------------------------------
// THeadTreeNode

THeadTreeNode::THeadTreeNode() : Next(this) {}

// Next starts at this, so a new node is a ring of one until it is linked in.
THeadTreeNode::THeadTreeNode(const AnsiString& AText, int AHeight, int AWidth)
    : Height(AHeight), Next(this), Text(AText), Width(AWidth) {}

// Only a root frees the tree; FreeAllChild empties each subtree itself before deleting its node.
THeadTreeNode::~THeadTreeNode() {
    if (!Host) FreeAllChild();
}

THeadTreeNode* THeadTreeNode::Add(THeadTreeNode* AAfter, const AnsiString& AText, int AHeight, int AWidth) {
    // Find searches this node's ring and everything below it, so the check passes when Add is
    // called on the root.
    if (!AAfter || !Find(AAfter)) throw Exception("Node not in Tree");
    auto* node = new THeadTreeNode(AText, AHeight, AWidth);
    node->Host = AAfter->Host;
    // Splices the new node in after AAfter; with a ring of one, AAfter->Next is AAfter itself,
    // giving a ring of two.
    node->Next = AAfter->Next;
    AAfter->Next = node;
    return node;
}

THeadTreeNode* THeadTreeNode::AddChild(THeadTreeNode* ANode, const AnsiString& AText, int AHeight, int AWidth) {
    if (!ANode || !Find(ANode)) throw Exception("Node not in Tree");
    auto* node = new THeadTreeNode(AText, AHeight, AWidth);
    node->Host = ANode;
    // A first child keeps the ring of one its constructor gave it; otherwise the ring's last node
    // is found and the new node is linked between it and the first, so it becomes the last.
    if (!ANode->Child) {
        ANode->Child = node;
    } else {
        THeadTreeNode* last = ANode->Child;
        while (last->Next != ANode->Child) last = last->Next;
        last->Next = node;
        node->Next = ANode->Child;
    }
    return node;
}

void THeadTreeNode::FreeAllChild() {
    // The ring is taken before any delete, so no freed node's Next is read.
    for (THeadTreeNode* n : Ring(Child)) {
        n->FreeAllChild();
        delete n;
    }
    // Child is reset, so a second call or the root's destructor finds nothing left to free.
    Child = nullptr;
}

bool THeadTreeNode::Find(THeadTreeNode* ANode) {
    for (THeadTreeNode* n : Ring(this)) {
        if (n == ANode) return true;
        if (n->Child && n->Child->Find(ANode)) return true;
    }
    return false;
}

int THeadTreeNode::GetLevel() {
    int level = 0;
    for (THeadTreeNode* n = Host; n; n = n->Host) ++level;
    return level;
}

void THeadTreeNode::Union(THeadTreeNode* AFrom, THeadTreeNode* ATo, const AnsiString& AText, int AHeight) {
    if (!AFrom || !Find(AFrom)) throw Exception("Node not in Tree");
    // The start of AFrom's ring is the host's first child, or AFrom itself in the top ring. ATo
    // must be reached from AFrom without passing that start, so a run never wraps around; AFrom ==
    // ATo is a run of one.
    THeadTreeNode* first = AFrom->Host ? AFrom->Host->Child : AFrom;
    for (THeadTreeNode* n = AFrom; n != ATo;) {
        n = n->Next;
        if (n == first) throw Exception("ATo not in level");
    }

    // The parent is first inserted after ATo, in the ring the run is leaving. Then AFrom's
    // predecessor is pointed at it and ATo closes the run into its own ring. When the run is the
    // whole ring, the predecessor found is the parent itself, which is left as a ring of one.
    THeadTreeNode* parent = Add(ATo, AText, AHeight, 0);
    parent->LineWidth = ATo->LineWidth;

    THeadTreeNode* before = AFrom;
    while (before->Next != AFrom) before = before->Next;
    before->Next = parent;
    // The host must now reach the parent, not AFrom, as its first child.
    if (AFrom->Host && AFrom->Host->Child == AFrom) AFrom->Host->Child = parent;
    parent->Child = AFrom;
    ATo->Next = AFrom;

    // Each child adds its width plus one line, and the last line is taken off again. Example with
    // column lines: widths 50 and 60 give 51 + 61 = 112, so the parent is 111 wide. A hidden
    // column of width -1 adds -1 + 1 = 0.
    int sum = 0;
    for (THeadTreeNode* n : Ring(AFrom)) {
        n->Host = parent;
        n->Height -= AHeight;
        sum += n->Width + parent->LineWidth;
    }
    parent->Width = parent->LineWidth < 1 ? sum : sum - parent->LineWidth;
}

void THeadTreeNode::ForAllNodes(const THeadTreeProc& Proc, void* Data) {
    for (THeadTreeNode* n : Ring(Child)) {
        Proc(Data, n);
        n->ForAllNodes(Proc, Data);
    }
}

// ---------------------------------------------------------------------------
// Caption parts

int NthWordStart(int N, const AnsiString& S) {
    // Example: in "|A||B", part 2 starts at index 4 and is returned as 5; the leading bar and the
    // run of two are skipped.
    if (N < 1) return 0;
    const int len = static_cast<int>(S.size());
    int i = 0;
    int count = 0;
    while (i < len) {
        while (i < len && S[static_cast<size_t>(i)] == kTitleDelimiter) ++i;
        if (i >= len) break;
        if (++count == N) return i + 1;
        while (i < len && S[static_cast<size_t>(i)] != kTitleDelimiter) ++i;
    }
    return 0;
}

AnsiString NthWordWithPos(int N, const AnsiString& S, int& Pos) {
    Pos = NthWordStart(N, S);
    if (Pos == 0) return AnsiString();
    // Pos is 1-based; the part runs to the next bar or to the end of S.
    size_t start = static_cast<size_t>(Pos - 1);
    size_t end = S.find(kTitleDelimiter, start);
    return S.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
}

AnsiString NthWord(int N, const AnsiString& S) {
    int pos = 0;
    return NthWordWithPos(N, S, pos);
}

// ---------------------------------------------------------------------------
// Building the tree

void CreateMultiTitleTree(THeadTreeNode* Root, const std::vector<TMultiTitleColumnGx>& Columns, int TitleRowHeight,
                          bool ColLines, std::vector<THeadTreeNode*>& Leaves) {
    // Any earlier tree is freed, and the leaves become children of the root in column order.
    Root->FreeAllChild();
    Leaves.assign(Columns.size(), nullptr);
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TMultiTitleColumnGx& c = Columns[i];
        // With column lines a hidden column is -1 wide, so together with the line Union adds per
        // child it takes no space.
        int width = c.Visible ? c.Width : (ColLines ? -1 : 0);
        THeadTreeNode* leaf = Root->AddChild(Root, c.Caption, TitleRowHeight, width);
        leaf->Column = c.Column;
        leaf->SortMarkerWidth = c.SortMarked ? 16 : 0;
        leaf->LineWidth = ColLines ? 1 : 0;
        Leaves[i] = leaf;
    }

    const int count = static_cast<int>(Leaves.size());
    // Drops the first chars characters, leaving an empty text when the caption is no longer than
    // that.
    auto cut = [](THeadTreeNode* leaf, int chars) {
        leaf->Text = static_cast<size_t>(chars) < leaf->Text.size() ? leaf->Text.substr(static_cast<size_t>(chars))
                                                                     : AnsiString();
    };
    // Each pass ends after one Union and restarts from the first leaf, because the tree has
    // changed. Every change cuts at least one part, so the loop ends once no leaf has two parts
    // left.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < count; ++i) {
            THeadTreeNode* from = Leaves[static_cast<size_t>(i)];
            // pos - 1 is the length of the first part plus the bars after it: for "Money|In", pos
            // is 7 and 6 characters are cut, leaving "In".
            const int pos = NthWordStart(2, from->Text);
            if (pos == 0) continue;
            const AnsiString first = NthWord(1, from->Text);
            int j = i;
            // The run grows while the next leaf starts with the same part. A leaf that is only
            // that part, say "Money", joins too and its text becomes empty, because every leaf is
            // cut by the first leaf's pos. Example: "Money|In", "Money|Out", "Date" gives a parent
            // "Money" over "In" and "Out".
            while (j < count - 1 && NthWord(1, Leaves[static_cast<size_t>(j + 1)]->Text) == first) {
                cut(Leaves[static_cast<size_t>(j)], pos - 1);
                ++j;
            }
            THeadTreeNode* to = Leaves[static_cast<size_t>(j)];
            cut(to, pos - 1);
            changed = true;
            // A run whose ends sit at different levels loses its first part without a parent.
            if (from->GetLevel() == to->GetLevel()) {
                Root->Union(from, to, first, kGroupLevelHeight);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A column's own caption

bool TitleCaptionMayWrap(TCanvas* Canvas, const TRect& R, int DX, int DY, const AnsiString& Caption) {
    // DX and DY are taken off each side; if no room is left, the caption may not wrap.
    TRect room = R;
    InflateRect(&room, -DX, -DY);
    if (room.Width() <= 0 || room.Height() <= 0) return false;
    TRect wrapped = room;
    // DT_CALCRECT only measures: the wrapped text's height comes back as the result and its extent
    // in wrapped, which is a copy of the room.
    const int height = DrawTextGx(CanvasDC(Canvas), Caption, -1, wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return height <= room.Height() && wrapped.Width() <= room.Width();
}

// ---------------------------------------------------------------------------
// Painting the parent cells

void DrawTitleParentsGx(THeadTreeNode* Leaf, const TRect& C, const TTitleParentPaintGx& P) {
    TCanvas* canvas = P.Canvas;
    TRect childRect = C;
    THeadTreeNode* child = Leaf;
    // The loop stops below the root, which has no host and is never painted.
    for (THeadTreeNode* host = Leaf ? Leaf->Host : nullptr; host && host->Host; host = host->Host) {
        // Where the whole parent lies, worked out from this column's place among its siblings.
        TRect nr;
        // The parent sits right above the child's cell, one pixel higher when a row line separates
        // them.
        nr.Bottom = childRect.Top - (P.RowLines ? 1 : 0);
        nr.Top = childRect.Top - host->Height;
        // Example with column lines: for the second of two columns, 50 and 60 wide, under one
        // parent, before is 51.
        int before = 0;
        for (THeadTreeNode* n = host->Child; n && n != child; n = n->Next)
            before += n->Width + (P.ColLines ? 1 : 0);
        nr.Left = childRect.Left - before;
        nr.Right = nr.Left + host->Width;

        // The slice over this column; the extensions (<= 0) say how far the parent reaches beyond it.
        int leftExt = nr.Left - C.Left;
        // Example: if C spans the first column from 100 to 150 and the parent is 111 wide, nr runs
        // from 100 to 211, so leftExt is 0 and rightExt is -61.
        int rightExt = C.Right - nr.Right;
        TRect slice(C.Left, nr.Top, C.Right, nr.Bottom);
        // A parent that continues to the right covers the column line after this cell, so the
        // slice widens by one and the caption reaches one pixel less past it. This is not done for
        // the last frozen column while the grid is scrolled sideways.
        if (rightExt != 0 && !P.LastFrozenScrolled) {
            ++rightExt;
            ++slice.Right;  // over the column line, which a parent spans
        }
        TRect text = slice;
        if (P.Fixed3D) {
            ++text.Top;
            --text.Bottom;
        }
        const bool leftEdge = leftExt == 0;
        const bool rightEdge = rightExt == 0;
        // Where the parent really ends, a 2-pixel strip is filled with the brush and the text
        // rectangle shrinks by it. Where it continues, the extension is cut by 2 to match the
        // padding the far end's slice keeps, so every slice centres the caption on the same point;
        // for example, -60 becomes -58.
        if (leftEdge) {
            canvas->FillRect(TRect(text.Left, text.Top, text.Left + 2, text.Bottom));
            text.Left += 2;
        } else {
            leftExt += 2;
        }
        if (rightEdge) {
            canvas->FillRect(TRect(text.Right - 2, text.Top, text.Right, text.Bottom));
            text.Right -= 2;
        } else {
            rightExt += 2;
        }

        // Negative margins centre the caption over the whole parent while only this slice is painted.
        if (P.WriteText) {
            P.WriteText(text, true, 0, P.VertMargin, host->Text, taCenter, tlCenter, true, P.EndEllipsis, leftExt,
                        rightExt);
        } else {
            WriteCellText(canvas, text, true, 0, P.VertMargin, host->Text, taCenter, tlCenter, true, P.EndEllipsis,
                          leftExt, rightExt, false);
        }
        host->Drawn = true;

        if (P.Fixed3D) {
            if (P.DrawFrame)
                P.DrawFrame(slice, leftEdge, rightEdge);
            else
                DrawCellFrame3DGx(canvas, slice, P.Flat, leftEdge, rightEdge, false, false);
        }
        if (P.RowLines) {
            // The pen colour is restored, so later painting on the shared canvas is unchanged.
            TColor saved = canvas->Pen()->Color();
            canvas->Pen()->SetColor(P.Flat ? TColor(0x808080) : clBlack);
            canvas->MoveTo(slice.Left, slice.Bottom);
            canvas->LineTo(slice.Right, slice.Bottom);
            canvas->Pen()->SetColor(saved);
        }

        // The next level up is placed from this parent's whole rectangle, not from C.
        child = host;
        childRect = nr;
    }
}
