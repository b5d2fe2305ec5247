// A compiled program: the node tree with everything it points to.
#pragma once

#include "stmts.h"

namespace pascal
{

struct Program {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Type>> types;
    std::vector<std::unique_ptr<Routine>> routines;
    std::vector<Type *> globalTypes;
    std::vector<Stmt *> init; // variable initialisers and unit main blocks, in order
    Stmt *main = nullptr;
    QStringList fileNames;

    template <class T, class... A> T *make(Pos pos, A &&...args)
    {
        auto *p = new T(std::forward<A>(args)...);
        p->pos = pos;
        nodes.emplace_back(p);
        return p;
    }
    Type *newType(TK kind)
    {
        types.push_back(std::make_unique<Type>());
        types.back()->kind = kind;
        return types.back().get();
    }
    Routine *newRoutine()
    {
        routines.push_back(std::make_unique<Routine>());
        return routines.back().get();
    }
};

} // namespace pascal
