import os

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))  # tests/python -> the top of the tree


@pytest.fixture
def samples():
    return os.path.join(ROOT, "samples")


@pytest.fixture
def root():
    return ROOT
