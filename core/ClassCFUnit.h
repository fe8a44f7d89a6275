#pragma once
// The facade of the utility groups: TCF::String().Piece(...) and so on.
#include "ClassCFDateUnit.h"
#include "ClassCFFileUnit.h"
#include "ClassCFStringUnit.h"
#include "DialogServiceUnit.h"
#include "OutsideProgramsUnit.h"

class TCF {
public:
    static TClassCFString& String()
    {
        static TClassCFString s;
        return s;
    }
    static TClassCFDate& Date()
    {
        static TClassCFDate d;
        return d;
    }
    static TClassCFDialog& Dialog()
    {
        static TClassCFDialog d;
        return d;
    }
    static TClassCFWin& Win()
    {
        static TClassCFWin w;
        return w;
    }
    static TClassCFFile& File()
    {
        static TClassCFFile f;
        return f;
    }
};
