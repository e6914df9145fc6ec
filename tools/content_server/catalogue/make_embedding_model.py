"""Writes the local catalogue's embedding model: the real model's input (1 x 1 x 96 x 64 log-mel
frames) and output (1 x 128), with a few fixed layers inside. The embedding is the mean of each
mel band over the frames, less the mean of all bands (the shape of the spectrum, whatever its
loudness), multiplied by a fixed matrix: the first 64 outputs are the bands themselves, the last
64 each band summed with its two neighbours on either side. About 34 KB, and stable: the same
song always ranks the styles alike. Nothing about it is musically meaningful.

Usage: make_embedding_model.py <output file>
Run with Debian's interpreter (/usr/bin/python3), which sees python3-onnx and python3-numpy.
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 13)]
FRAMES, BANDS, EMBEDDING = 96, 64, 128
NEIGHBOURS = 2


def weights():
    matrix = np.zeros((BANDS, EMBEDDING), dtype=np.float32)
    for band in range(BANDS):
        matrix[band, band] = 1.0
        for near in range(max(0, band - NEIGHBOURS), min(BANDS, band + NEIGHBOURS + 1)):
            matrix[near, BANDS + band] = 1.0 / (2 * NEIGHBOURS + 1)
    return matrix


def main(path):
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["bands"], axes=[2], keepdims=0),
        helper.make_node("Flatten", ["bands"], ["profile"], axis=1),
        helper.make_node("ReduceMean", ["profile"], ["level"], axes=[1], keepdims=1),
        helper.make_node("Sub", ["profile", "level"], ["shape"]),
        helper.make_node("MatMul", ["shape", "weights"], ["embedding"]),
    ]
    graph = helper.make_graph(
        nodes, "local_catalogue_embedding",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 1, FRAMES, BANDS])],
        [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, [1, EMBEDDING])],
        initializer=[numpy_helper.from_array(weights(), "weights")])
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="crateloom-local-catalogue")
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, path)


if __name__ == "__main__":
    main(sys.argv[1])
