"""examples/dask_convert.py on a local cluster over the bundled samples."""
import gzip
import json
import os
import shutil
import subprocess
import sys

import zephwmf


def test_converts_a_folder_tree_on_a_local_cluster(tmp_path, samples, root):
    tree = tmp_path / "in"
    (tree / "a" / "b").mkdir(parents=True)
    shutil.copy(os.path.join(samples, "shapes.wmf"), tree / "shapes.wmf")
    shutil.copy(os.path.join(samples, "shapes.emf"), tree / "shapes.emf")
    with open(os.path.join(samples, "shapes.emf"), "rb") as f:
        (tree / "a" / "b" / "packed.emz").write_bytes(gzip.compress(f.read()))
    (tree / "a" / "broken.wmf").write_bytes(b"not a metafile at all")
    (tree / "notes.txt").write_text("not a picture")
    out = tmp_path / "out"
    run = subprocess.run([sys.executable, os.path.join(root, "examples", "dask_convert.py"), str(tree), str(out),
                          "--workers", "2"], capture_output=True, text=True, timeout=300)
    assert run.returncode == 1, run.stderr  # the broken file
    assert "3 converted, 1 failed" in run.stdout
    assert "broken.wmf: not a WMF or EMF" in run.stderr
    made = sorted(str(p.relative_to(out)) for p in out.rglob("*.png"))
    assert made == ["a/b/packed.png", "shapes.emf.png", "shapes.wmf.png"]
    assert (out / "a" / "b" / "packed.png").read_bytes() == zephwmf.to_png(os.path.join(samples, "shapes.emf"))
    records = [json.loads(line) for line in (out / "report.jsonl").read_text().splitlines()]
    assert sorted(r["status"] for r in records) == ["error", "ok", "ok", "ok"]
    assert [r["code_name"] for r in records if r["status"] == "error"] == ["ZEPH_RENDER_ERR_FORMAT"]
