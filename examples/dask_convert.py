#!/usr/bin/python3
"""Convert every metafile of a folder tree to PNG on a Dask cluster.

    dask_convert.py IN_DIR OUT_DIR [--scheduler tcp://host:8786] [--workers N] [--dpi N]

Each .wmf, .emf, .wmz and .emz file below IN_DIR becomes OUT_DIR/<same
sub-folder>/<name>.png.  Without --scheduler the script starts a local
cluster of N worker processes on this machine; with it, the same tasks go to
that scheduler's workers, which need the zephwmf Python package importable
and the two folders at the same paths (a shared file system).

A task reads its file, renders it with zephwmf.to_png and writes the PNG
through a temporary name, so a failed file leaves nothing behind; it returns
one record (input, output, status, and the error and its code on failure).
The script prints a summary, writes the records as JSON lines to
OUT_DIR/report.jsonl and exits with 1 when any file failed.
"""
import argparse
import contextlib
import json
import os
import sys
import time

from dask.distributed import Client, LocalCluster, as_completed

EXTENSIONS = (".wmf", ".emf", ".wmz", ".emz")


def find_metafiles(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.lower().endswith(EXTENSIONS):
                found.append(os.path.join(folder, name))
    return sorted(found)


def outputs_for(files, in_dir, out_dir):
    """OUT_DIR/<sub-folder>/<name>.png, or <name>.<ext>.png where two inputs
    of one folder share a name (a.wmf and a.emf), as zephwmf convert names them."""
    stems = {}
    for path in files:
        stems.setdefault(os.path.splitext(path)[0].lower(), []).append(path)
    outputs = []
    for path in files:
        relative = os.path.relpath(path, in_dir)
        shared = len(stems[os.path.splitext(path)[0].lower()]) > 1
        outputs.append(os.path.join(out_dir, (relative if shared else os.path.splitext(relative)[0]) + ".png"))
    return outputs


def convert_one(path, output, dpi):
    """Runs on a worker: one metafile to one PNG."""
    import zephwmf

    record = {"input": path, "output": output}
    start = time.perf_counter()
    try:
        png = zephwmf.to_png(path, dpi=dpi)
        os.makedirs(os.path.dirname(output), exist_ok=True)
        temporary = "%s.part-%d" % (output, os.getpid())
        with open(temporary, "wb") as f:
            f.write(png)
        os.replace(temporary, output)
        record.update(status="ok", bytes=len(png))
    except zephwmf.Error as e:
        record.update(status="error", error=str(e), code=e.code, code_name=e.name)
    except OSError as e:
        record.update(status="error", error=str(e), code=0, code_name="")
    record["milliseconds"] = round((time.perf_counter() - start) * 1000, 1)
    return record


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("in_dir")
    parser.add_argument("out_dir")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="local worker processes")
    parser.add_argument("--dpi", type=float, default=96)
    args = parser.parse_args(argv)

    files = find_metafiles(args.in_dir)
    if not files:
        print("no metafiles below %s" % args.in_dir, file=sys.stderr)
        return 1
    os.makedirs(args.out_dir, exist_ok=True)
    start = time.perf_counter()
    failed = 0
    with contextlib.ExitStack() as stack:
        if args.scheduler:
            client = stack.enter_context(Client(args.scheduler))
        else:
            cluster = stack.enter_context(LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                                       processes=True, dashboard_address=None))
            client = stack.enter_context(Client(cluster))
        futures = [client.submit(convert_one, path, output, args.dpi, pure=False)
                   for path, output in zip(files, outputs_for(files, args.in_dir, args.out_dir))]
        with open(os.path.join(args.out_dir, "report.jsonl"), "w") as report:
            for future in as_completed(futures):
                record = future.result()
                report.write(json.dumps(record) + "\n")
                if record["status"] != "ok":
                    failed += 1
                    print("%s: %s" % (record["input"], record["error"]), file=sys.stderr)
    seconds = time.perf_counter() - start
    print("%d converted, %d failed, in %.1f s (%.1f files/s)"
          % (len(files) - failed, failed, seconds, len(files) / seconds if seconds else 0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
