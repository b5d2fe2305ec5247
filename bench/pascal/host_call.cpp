// Cost of calling host code from a script: the engine calling a registered method and a
// registered function, against Lua 5.4 calling a C function doing the same work.
#include <pascal/engine.h>

#include <lua.hpp>

#include <QObject>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace
{

// Counter holds the total that both method paths add into: the engine's TCounter.Add and Lua's
// add, so both do the same work on the same object.
struct Counter : QObject {
    long long total = 0;
};

// Runs f five times and returns the shortest processor time in seconds; std::clock counts this
// process's processor time, so waiting on other processes is left out, and taking the minimum
// drops slow rounds, e.g. 0.82, 0.71, 0.90 gives 0.71.
double cpuSeconds(const std::function<void()> &f)
{
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        std::clock_t t0 = std::clock();
        f();
        best = std::min(best, double(std::clock() - t0) / CLOCKS_PER_SEC);
    }
    return best;
}

// Total for hostadd, so the C function does the same addition as HostAdd.
long long luaTotal = 0;

int luaAdd(lua_State *L)
{
    // luaL_checkinteger raises a Lua error when argument 1 is not an integer; the function returns
    // no results.
    luaTotal += luaL_checkinteger(L, 1);
    return 0;
}

// c:add(i) passes the userdata c as argument 1 and i as argument 2; the userdata holds only a
// pointer to the Counter, and luaL_checkudata rejects anything without the "Counter" metatable.
int luaMethodAdd(lua_State *L)
{
    auto *c = static_cast<Counter **>(luaL_checkudata(L, 1, "Counter"));
    (*c)->total += luaL_checkinteger(L, 2);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Loop count for every run, 10 million unless given on the command line.
    const long long n = argc > 1 ? std::atoll(argv[1]) : 10000000;
    Counter counter;
    pascal::Engine engine;
    engine.addClass("TCounter", "", &Counter::staticMetaObject)
        .addMethod("procedure Add(N: Integer)", [](pascal::Call &c) {
            static_cast<Counter *>(c.self())->total += c.intArg(0);
        });
    // Scripts reach the same counter object under the name Counter1 that Lua reaches as counter1.
    engine.addObject("Counter1", &counter, "TCounter");
    long long hostTotal = 0;
    engine.addFunction("procedure HostAdd(N: Integer)",
                       [&hostTotal](pascal::Call &c) { hostTotal += c.intArg(0); });

    // Compiles a loop from 1 to n around body, then times only execute, five times over; e.g. n 3
    // and "HostAdd(i)" give "var i: Integer; begin for i := 1 to 3 do HostAdd(i); end.". A compile
    // error is printed and ends the program.
    auto script = [&](const char *body) {
        QString src = QStringLiteral("var i: Integer; begin for i := 1 to %1 do %2; end.")
                          .arg(n)
                          .arg(QLatin1String(body));
        if (!engine.compile(src)) {
            std::fprintf(stderr, "%s\n", qPrintable(engine.error().message));
            std::exit(1);
        }
        return cpuSeconds([&] { engine.execute(); });
    };
    double engineMethod = script("Counter1.Add(i)");
    double engineFunction = script("HostAdd(i)");

    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    // The metatable's __index table holds add, so c:add finds luaMethodAdd; the pop leaves the
    // stack empty.
    luaL_newmetatable(L, "Counter");
    lua_newtable(L);
    lua_pushcfunction(L, luaMethodAdd);
    lua_setfield(L, -2, "add");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    auto **ud = static_cast<Counter **>(lua_newuserdatauv(L, sizeof(Counter *), 0));
    *ud = &counter;
    luaL_setmetatable(L, "Counter");
    lua_setglobal(L, "counter1");
    lua_pushcfunction(L, luaAdd);
    lua_setglobal(L, "hostadd");
    auto lua = [&](const char *body) {
        char src[256];
        // c and add are copied into locals so the loop body needs no global lookup on each turn.
        std::snprintf(src, sizeof src, "local c = counter1; local add = hostadd; for i = 1, %lld do %s end",
                      n, body);
        if (luaL_loadstring(L, src) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        // luaL_ref pops the chunk into the registry, because lua_call consumes the function and
        // each of the five rounds must push it again.
        int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
        double t = cpuSeconds([&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
            lua_call(L, 0, 0);
        });
        luaL_unref(L, LUA_REGISTRYINDEX, chunk);
        return t;
    };
    double luaMethod = lua("c:add(i)");
    double luaFunction = lua("add(i)");
    lua_close(L);

    std::printf("%-16s %10s %10s %8s\n", "host call", "engine", "lua", "ratio");
    // A ratio above 1 means the engine took longer than Lua.
    std::printf("%-16s %10.3f %10.3f %8.2f\n", "method", engineMethod, luaMethod,
                engineMethod / luaMethod);
    std::printf("%-16s %10.3f %10.3f %8.2f\n", "function", engineFunction, luaFunction,
                engineFunction / luaFunction);
    return 0;
}
