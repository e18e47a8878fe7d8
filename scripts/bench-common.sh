# Sourced by the benchmark scripts, from the project folder: what they need installed, their build
# and data folders, and the machine a run's figures belong to.
scripts/install-deps.sh
native=build/bench-native
game=build/bench-mingw
data=build/bench-data
mkdir -p "$data"
echo "== machine"
echo "nproc: $(nproc)"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
